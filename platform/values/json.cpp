/*
 * Decodes JSON text into a typed value in two passes. The parser's events first drive Builder,
 * which assembles a tree of Nodes with numbers held as text; FromNode then walks that tree against
 * the wanted type. The tree is needed because a dynamic value may name its type after its value,
 * and because unknown attributes can be skipped only when their values need not be consumed.
 * Errors from both passes leave DecodeJson with the same prefix.
 */
#include "platform/values/json.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <variant>

#include "platform/values/assemble.h"

namespace platform::values {

namespace {

// Counts open containers: the 257th nested array or object is refused. This also bounds the
// recursion of ToJsonText and FromNode, which go one level down the tree per call.
constexpr std::size_t kMaxDepth = 256;

// A parsed JSON document in which numbers keep their text.
struct Node {
  struct NumberText {
    std::string text;
  };
  using Array = std::vector<Node>;
  using Members = std::vector<std::pair<std::string, Node>>;
  // NodeKind switches on the index of the alternative, so this order and its cases must change
  // together.
  std::variant<std::nullptr_t, bool, NumberText, std::string, Array, Members> data;
};

// Builds Nodes from nlohmann's SAX events, keeping the text of numbers.
class Builder {
 public:
  using json = nlohmann::json;

  bool null() { return Put(Node{nullptr}); }
  bool boolean(bool b) { return Put(Node{b}); }
  bool number_integer(json::number_integer_t v) { return Put(Node{Node::NumberText{std::to_string(v)}}); }
  bool number_unsigned(json::number_unsigned_t v) { return Put(Node{Node::NumberText{std::to_string(v)}}); }
  // Integers too large for the parser's 64-bit types arrive here as well, with their source text,
  // so 18446744073709551616 keeps all its digits.
  bool number_float(json::number_float_t, const json::string_t& text) { return Put(Node{Node::NumberText{text}}); }
  bool string(json::string_t& s) { return Put(Node{std::move(s)}); }
  bool binary(json::binary_t&) { return false; }
  bool start_object(std::size_t) { return Open(Node{Node::Members{}}); }
  bool key(json::string_t& k) {
    key_ = std::move(k);
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(Node{Node::Array{}}); }
  bool end_array() { return Close(); }
  // Returning false makes sax_parse return false instead of throwing; the message waits in error_
  // for DecodeJson.
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) {
    error_ = "JSON does not parse near byte " + std::to_string(position);
    return false;
  }

  std::optional<Node> root;
  const std::string& error() const { return error_; }

 private:
  struct Open_ {
    Node node;
    std::string key;  // the member name under which it goes into its parent
  };

  // Files a finished node: as the root when no container is open, otherwise into the innermost
  // open one. An object member takes its name from key_, which the key event has set just before.
  bool Put(Node n) {
    if (stack_.empty()) {
      root = std::move(n);
      return true;
    }
    auto& parent = stack_.back().node.data;
    if (auto* a = std::get_if<Node::Array>(&parent)) {
      a->push_back(std::move(n));
    } else {
      std::get<Node::Members>(parent).emplace_back(std::move(key_), std::move(n));
    }
    return true;
  }
  // The new container stays on the stack, not in its parent, until Close. Its own name is saved
  // beside it because the keys of its members will overwrite key_.
  bool Open(Node n) {
    if (stack_.size() >= kMaxDepth) {
      error_ = "JSON is nested too deeply";
      return false;
    }
    stack_.push_back({std::move(n), std::move(key_)});
    return true;
  }
  // Restores the container's name before handing it to its parent. In {"a": {"b": 1}} the inner
  // object is opened with "a" saved, "b" then takes over key_, and bringing "a" back here lets Put
  // file the object under the right name.
  bool Close() {
    Open_ top = std::move(stack_.back());
    stack_.pop_back();
    key_ = std::move(top.key);
    return Put(std::move(top.node));
  }

  std::vector<Open_> stack_;
  std::string key_;
  std::string error_;
};

std::string_view NodeKind(const Node& n) {
  switch (n.data.index()) {
    case 0: return "null";
    case 1: return "bool";
    case 2: return "number";
    case 3: return "string";
    case 4: return "array";
    default: return "object";
  }
}

// Back to JSON text, for the type of a dynamic value.
nlohmann::json ToJsonText(const Node& n) {
  return std::visit(
      [](const auto& d) -> nlohmann::json {
        using D = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<D, Node::NumberText>) {
          // Parsing the text again gives a JSON number; passing the text on would give a quoted
          // string.
          return nlohmann::json::parse(d.text, nullptr, false);
        } else if constexpr (std::is_same_v<D, Node::Array>) {
          nlohmann::json a = nlohmann::json::array();
          for (const auto& e : d) a.push_back(ToJsonText(e));
          return a;
        } else if constexpr (std::is_same_v<D, Node::Members>) {
          nlohmann::json o = nlohmann::json::object();
          for (const auto& [k, e] : d) o[k] = ToJsonText(e);
          return o;
        } else {
          return d;
        }
      },
      n.data);
}

Error WrongShape(const Type& type, const Node& n) {
  return MakeError("expected " + type.FriendlyName() + ", found " + std::string(NodeKind(n)));
}

// Converts a node by the wanted type, not by what the JSON looks like, and recurses through the
// callbacks given to assemble. The nodes are only borrowed, so the tree must outlive the call.
Result<Value> FromNode(const Node& n, const Type& type, const JsonOptions& options) {
  // Tested before the type, so null is accepted for every type and becomes a null of that type.
  if (std::holds_alternative<std::nullptr_t>(n.data)) return Value::Null(type);
  switch (type.Kind()) {
    case TypeKind::String:
      if (const auto* s = std::get_if<std::string>(&n.data)) return Value::String(*s);
      return WrongShape(type, n);
    case TypeKind::Bool:
      if (const auto* b = std::get_if<bool>(&n.data)) return Value::Bool(*b);
      return WrongShape(type, n);
    case TypeKind::Number: {
      std::string_view text;
      if (const auto* t = std::get_if<Node::NumberText>(&n.data)) {
        text = t->text;
      } else if (const auto* s = std::get_if<std::string>(&n.data)) {
        text = *s;  // numbers written as strings are accepted too
      } else {
        return WrongShape(type, n);
      }
      return assemble::NumberFromText(text);
    }
    case TypeKind::List:
    case TypeKind::Set:
    case TypeKind::Tuple: {
      const auto* a = std::get_if<Node::Array>(&n.data);
      if (a == nullptr) return WrongShape(type, n);
      return assemble::Sequence(type, a->size(),
                                [&](std::size_t i, const Type& t) { return FromNode((*a)[i], t, options); });
    }
    case TypeKind::Map:
    case TypeKind::Object: {
      const auto* m = std::get_if<Node::Members>(&n.data);
      if (m == nullptr) return WrongShape(type, n);
      // The members are already parsed, so skipping one simply leaves its node unvisited. With
      // duplicates allowed, {"a": 1, "a": 2} yields 2 for "a", though both values must decode.
      return assemble::Members(
          type, m->size(), [&](std::size_t i) -> Result<std::string> { return (*m)[i].first; },
          [&](std::size_t i, const Type& t) { return FromNode((*m)[i].second, t, options); },
          {.skip_unknown_attributes = options.ignore_unknown_attributes, .refuse_duplicates = false});
    }
    case TypeKind::Dynamic: {
      // {"value": ..., "type": ...}
      const auto* m = std::get_if<Node::Members>(&n.data);
      if (m == nullptr) return WrongShape(type, n);
      const Node* value = nullptr;
      const Node* type_json = nullptr;
      // Either order of the two keys works, and other keys are ignored.
      for (const auto& [key, child] : *m) {
        if (key == "value") value = &child;
        if (key == "type") type_json = &child;
      }
      if (value == nullptr || type_json == nullptr) return MakeError("dynamic value needs \"value\" and \"type\"");
      auto actual = Type::FromJson(ToJsonText(*type_json).dump());
      if (!actual) return actual.error();
      // The type that came with the value replaces the dynamic one from here down.
      return FromNode(*value, *actual, options);
    }
  }
  return WrongShape(type, n);
}

}  // namespace

Result<Value> DecodeJson(std::string_view text, const Type& type, JsonOptions options) {
  Builder builder;
  bool ok = false;
  try {
    ok = nlohmann::json::sax_parse(text, &builder);
  } catch (const std::exception& e) {
    return MakeError(std::string("invalid JSON value: ") + e.what());
  }
  // An empty error_ means that parsing stopped without a message from Builder, hence the fallback
  // text.
  if (!ok || !builder.root) {
    return MakeError("invalid JSON value: " + (builder.error().empty() ? std::string("no value") : builder.error()));
  }
  auto v = FromNode(*builder.root, type, options);
  if (!v) return MakeError("invalid JSON value: " + v.error().message);
  return v;
}

}  // namespace platform::values
