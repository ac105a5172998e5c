/*
 * Builds, reads, checks and orders values made of a type, a state and a shared payload that is
 * const once made. The static builders give a known value its payload, while null and unknown
 * carry none, and the accessors then fall back to empty static content. Compare underlies both
 * equality and the canonical order of sets, so code that makes or changes set elements must run
 * Canonicalise before storing them. Conforms tests a value against a type that may be partly
 * dynamic.
 */
#include "platform/values/value.h"

#include <algorithm>
#include <variant>

namespace platform::values {

// Lists, sets and tuples share the vector alternative, and maps and objects share NamedValues, so
// only the value's type tells those kinds apart.
struct Value::Payload {
  std::variant<std::monostate, std::string, Number, bool, std::vector<Value>, NamedValues> data;
};

namespace {

const std::string& EmptyString() {
  static const std::string s;
  return s;
}
const Number& ZeroNumber() {
  static const Number n;
  return n;
}
const std::vector<Value>& NoElements() {
  static const std::vector<Value> v;
  return v;
}
const NamedValues& NoMembers() {
  static const NamedValues m;
  return m;
}

int Sign(auto ordering) { return ordering < 0 ? -1 : (ordering > 0 ? 1 : 0); }

// The JSON text only serves as a fixed order among different types; equal types skip the cost of
// writing it.
int CompareTypes(const Type& a, const Type& b) {
  if (a == b) return 0;
  return Sign(a.ToJson().compare(b.ToJson()));
}

// Sorts set elements and drops duplicates among wholly known ones (unknown
// elements may stand for different values, so each of them stays).
void Canonicalise(std::vector<Value>& elements) {
  // Sorting brings equal elements together, so the loop below need only compare with the last one
  // kept.
  std::sort(elements.begin(), elements.end(), [](const Value& a, const Value& b) { return Compare(a, b) < 0; });
  std::vector<Value> out;
  out.reserve(elements.size());
  for (auto& e : elements) {
    // Two unknowns of one type compare equal, hence the extra test. Nulls count as wholly known,
    // so repeated nulls of one type shrink to one.
    if (!out.empty() && e.IsWhollyKnown() && Compare(out.back(), e) == 0) continue;
    out.push_back(std::move(e));
  }
  elements = std::move(out);
}

}  // namespace

Value::Value() : type_(Type::Dynamic()) {}

// A Known state needs a payload and the other two pass nullptr: Compare reads the payload of known
// values without a null test.
Value::Value(Type type, State state, std::shared_ptr<const Payload> payload)
    : type_(std::move(type)), state_(state), payload_(std::move(payload)) {}

Value Value::Null(Type type) { return Value(std::move(type), State::Null, nullptr); }
Value Value::Unknown(Type type) { return Value(std::move(type), State::Unknown, nullptr); }

Value Value::String(std::string s) {
  return Value(Type::String(), State::Known, std::make_shared<const Payload>(Payload{std::move(s)}));
}
Value Value::Num(Number n) {
  return Value(Type::Number(), State::Known, std::make_shared<const Payload>(Payload{std::move(n)}));
}
Value Value::Int(std::int64_t i) { return Num(Number::FromInt64(i)); }
Value Value::Bool(bool b) { return Value(Type::Bool(), State::Known, std::make_shared<const Payload>(Payload{b})); }

Value Value::List(Type element, std::vector<Value> elements) {
  return Value(Type::List(std::move(element)), State::Known,
               std::make_shared<const Payload>(Payload{std::move(elements)}));
}

Value Value::Set(Type element, std::vector<Value> elements) {
  Canonicalise(elements);
  return Value(Type::Set(std::move(element)), State::Known,
               std::make_shared<const Payload>(Payload{std::move(elements)}));
}

Value Value::Map(Type element, NamedValues elements) {
  return Value(Type::Map(std::move(element)), State::Known,
               std::make_shared<const Payload>(Payload{std::move(elements)}));
}

Value Value::Object(NamedValues attributes) {
  NamedTypes types;
  for (const auto& [name, v] : attributes) types.emplace(name, v.GetType());
  return Value(Type::Object(std::move(types)), State::Known,
               std::make_shared<const Payload>(Payload{std::move(attributes)}));
}

// Walks the names of the type, not those of the input. For a type with id and size, an input of
// size and color gives a null id, keeps size and drops color. The types of the given members are
// not checked here.
Value Value::Object(const Type& type, NamedValues attributes) {
  NamedValues members;
  for (const auto& [name, at] : type.AttributeTypes()) {
    auto it = attributes.find(name);
    members.emplace(name, it == attributes.end() ? Null(at) : std::move(it->second));
  }
  return Value(type, State::Known, std::make_shared<const Payload>(Payload{std::move(members)}));
}

Value Value::Tuple(std::vector<Value> elements) {
  std::vector<Type> types;
  types.reserve(elements.size());
  for (const auto& e : elements) types.push_back(e.GetType());
  return Value(Type::Tuple(std::move(types)), State::Known,
               std::make_shared<const Payload>(Payload{std::move(elements)}));
}

bool Value::IsWhollyKnown() const {
  // A null counts as known content here; only an unknown, at any depth, gives false. Scalars fall
  // through both loops, as Elements and Members are empty for them.
  if (!IsKnown()) return IsNull();
  for (const auto& e : Elements())
    if (!e.IsWhollyKnown()) return false;
  for (const auto& [k, m] : Members())
    if (!m.IsWhollyKnown()) return false;
  return true;
}

// The reference points into the shared payload or to a static default, so in the first case it is
// good only while some Value still holds that payload.
const std::string& Value::AsString() const {
  if (payload_ == nullptr) return EmptyString();
  const auto* s = std::get_if<std::string>(&payload_->data);
  return s != nullptr ? *s : EmptyString();
}

const Number& Value::AsNumber() const {
  if (payload_ == nullptr) return ZeroNumber();
  const auto* n = std::get_if<Number>(&payload_->data);
  return n != nullptr ? *n : ZeroNumber();
}

bool Value::AsBool() const {
  if (payload_ == nullptr) return false;
  const auto* b = std::get_if<bool>(&payload_->data);
  return b != nullptr && *b;
}

const std::vector<Value>& Value::Elements() const {
  if (payload_ == nullptr) return NoElements();
  const auto* v = std::get_if<std::vector<Value>>(&payload_->data);
  return v != nullptr ? *v : NoElements();
}

const NamedValues& Value::Members() const {
  if (payload_ == nullptr) return NoMembers();
  const auto* m = std::get_if<NamedValues>(&payload_->data);
  return m != nullptr ? *m : NoMembers();
}

const Value* Value::Attribute(std::string_view name) const {
  // Maps keep their members in the same payload alternative, so the type must be tested to keep
  // them out.
  if (type_.Kind() != TypeKind::Object) return nullptr;
  const auto& members = Members();
  const auto it = members.find(name);
  return it == members.end() ? nullptr : &it->second;
}

Value Value::AttributeValue(std::string_view name) const {
  if (const Value* v = Attribute(name)) return *v;
  const Type* type = type_.AttributeType(name);
  if (type == nullptr) return Value();
  return IsUnknown() ? Unknown(*type) : Null(*type);
}

// The result keeps this value's type: Object drops a name the type lacks, and a replacement of
// another type is stored without changing the declared one. On a null or unknown object Members is
// empty, so the result is a known object whose other attributes are null.
Value Value::WithAttribute(const std::string& name, Value v) const {
  auto members = Members();
  members.insert_or_assign(name, std::move(v));
  return Object(type_, std::move(members));
}

namespace {

// Whether a value declared with `have` may stand where `want` is asked for:
// the same type, where `want` may say dynamic for any part.
bool TypeFits(const Type& have, const Type& want) {
  // Dynamic is accepted on the wanted side only: a list of string fits a list of dynamic, but not
  // the other way round.
  if (want.Kind() == TypeKind::Dynamic) return true;
  if (have.Kind() != want.Kind()) return false;
  if (have.IsCollection()) return TypeFits(have.ElementType(), want.ElementType());
  if (want.Kind() == TypeKind::Object) {
    const auto& h = have.AttributeTypes();
    const auto& w = want.AttributeTypes();
    // Both maps iterate in name order, so the pairs line up; the size test first keeps std::equal
    // from running past the end of w.
    return h.size() == w.size() && std::equal(h.begin(), h.end(), w.begin(), [](const auto& a, const auto& b) {
             return a.first == b.first && TypeFits(a.second, b.second);
           });
  }
  if (want.Kind() == TypeKind::Tuple) {
    const auto& h = have.TupleElementTypes();
    const auto& w = want.TupleElementTypes();
    return h.size() == w.size() && std::equal(h.begin(), h.end(), w.begin(), TypeFits);
  }
  return true;
}

}  // namespace

bool Value::Conforms(const Type& type) const {
  if (type.Kind() == TypeKind::Dynamic) return true;
  // The declared type is checked first and the content after it, because builders such as List and
  // Map store what they are given without checking. A null or unknown has only its type to check.
  if (!TypeFits(type_, type)) return false;
  if (!IsKnown()) return true;
  switch (type.Kind()) {
    case TypeKind::List:
    case TypeKind::Set:
      return std::all_of(Elements().begin(), Elements().end(),
                         [&](const Value& e) { return e.Conforms(type.ElementType()); });
    case TypeKind::Map:
      return std::all_of(Members().begin(), Members().end(),
                         [&](const auto& m) { return m.second.Conforms(type.ElementType()); });
    case TypeKind::Object: {
      const auto& want = type.AttributeTypes();
      const auto& have = Members();
      if (want.size() != have.size()) return false;
      for (const auto& [name, at] : want) {
        const auto it = have.find(name);
        if (it == have.end() || !it->second.Conforms(at)) return false;
      }
      return true;
    }
    case TypeKind::Tuple: {
      const auto& want = type.TupleElementTypes();
      const auto& have = Elements();
      if (want.size() != have.size()) return false;
      for (std::size_t i = 0; i < want.size(); ++i)
        if (!have[i].Conforms(want[i])) return false;
      return true;
    }
    default: return true;
  }
}

Value Value::UnknownsAsNull() const {
  if (IsUnknown()) return Null(type_);
  if (!IsKnown() || IsWhollyKnown()) return *this;
  switch (type_.Kind()) {
    case TypeKind::List:
    case TypeKind::Set:
    case TypeKind::Tuple: {
      std::vector<Value> elements;
      for (const auto& e : Elements()) elements.push_back(e.UnknownsAsNull());
      // Nulling can create duplicates and change the order: two unknown strings in a set become
      // two equal nulls, and one must go.
      if (type_.Kind() == TypeKind::Set) Canonicalise(elements);
      return Value(type_, State::Known, std::make_shared<const Payload>(Payload{std::move(elements)}));
    }
    case TypeKind::Map:
    case TypeKind::Object: {
      NamedValues members;
      for (const auto& [k, m] : Members()) members.emplace(k, m.UnknownsAsNull());
      return Value(type_, State::Known, std::make_shared<const Payload>(Payload{std::move(members)}));
    }
    default: return *this;
  }
}

// Works down from type to state to content and stops at the first difference. Since operator==
// rests on it, two unknowns of the same type are equal.
int Compare(const Value& a, const Value& b) {
  if (const int t = CompareTypes(a.type_, b.type_); t != 0) return t;
  // Relies on the order in which State lists its enumerators.
  if (a.state_ != b.state_) return a.state_ < b.state_ ? -1 : 1;
  if (!a.IsKnown()) return 0;
  if (a.payload_ == b.payload_) return 0;
  const auto& pa = a.payload_->data;
  const auto& pb = b.payload_->data;
  // Past this point both hold the same alternative, so std::get on pb cannot throw.
  if (pa.index() != pb.index()) return pa.index() < pb.index() ? -1 : 1;
  if (const auto* s = std::get_if<std::string>(&pa)) return Sign(s->compare(std::get<std::string>(pb)));
  if (const auto* n = std::get_if<Number>(&pa)) return Sign(*n <=> std::get<Number>(pb));
  if (const auto* x = std::get_if<bool>(&pa)) return Sign(*x <=> std::get<bool>(pb));
  if (const auto* v = std::get_if<std::vector<Value>>(&pa)) {
    const auto& w = std::get<std::vector<Value>>(pb);
    // The first differing element decides, and a prefix sorts first: [1, 2] before [1, 2, 3]
    // before [1, 3].
    for (std::size_t i = 0; i < v->size() && i < w.size(); ++i)
      if (const int c = Compare((*v)[i], w[i]); c != 0) return c;
    return Sign(v->size() <=> w.size());
  }
  if (const auto* m = std::get_if<NamedValues>(&pa)) {
    const auto& n = std::get<NamedValues>(pb);
    auto i = m->begin();
    auto j = n.begin();
    for (; i != m->end() && j != n.end(); ++i, ++j) {
      // Names are compared before values, so for maps of numbers {id: 9} sorts before {size: 1}.
      if (const int c = Sign(i->first.compare(j->first)); c != 0) return c;
      if (const int c = Compare(i->second, j->second); c != 0) return c;
    }
    return Sign(m->size() <=> n.size());
  }
  return 0;
}

}  // namespace platform::values
