/*
 * Converts typed values to and from MessagePack. Encoding checks the value against the type once,
 * then Encode recurses over both and appends bytes through Writer. Decoding pulls one item header
 * at a time from Reader, and DecodeItem interprets it by the wanted type, calling Decode again for
 * nested values. Reader has a single forward position shared by the whole recursion, so each value
 * must be consumed completely before the next is asked for. A dynamic slot carries its own type in
 * both directions, and unknown values travel as extension items.
 */
#include "platform/values/msgpack.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/values/assemble.h"

namespace platform::values {

namespace {

// Extension types Terraform uses for unknown values.
constexpr std::int8_t kExtUnknown = 0;
// Only read, never written: Encode sends unknowns as type 0, and DecodeItem turns both types into
// a plain unknown.
constexpr std::int8_t kExtRefinedUnknown = 12;
// Nesting limit; decoding follows the type, but dynamic values bring types
// of their own.
constexpr int kMaxDepth = 256;

// Appends MessagePack items to out, choosing the shortest form for integers and lengths. Headers
// and contents are separate calls, so whoever writes an array or map header must follow it with
// exactly that many entries.
class Writer {
 public:
  std::string out;

  void Byte(std::uint8_t b) { out.push_back(static_cast<char>(b)); }
  // Writes the low `bytes` bytes of v, highest first: 300 in two bytes becomes 0x01 0x2c.
  void BigEndian(std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) Byte(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void Nil() { Byte(0xc0); }
  // A one-byte extension: the tag, type 0, and a payload byte that the decoder does not look at.
  void Unknown() {
    Byte(0xd4);
    Byte(0);
    Byte(0);
  }
  void Boolean(bool b) { Byte(b ? 0xc3 : 0xc2); }
  // Non-negative values use the unsigned forms, so 200 takes two bytes, 0xcc 0xc8, where the
  // signed forms would need three.
  void Int(std::int64_t v) {
    if (v >= 0) {
      const auto u = static_cast<std::uint64_t>(v);
      if (u < 0x80) return Byte(static_cast<std::uint8_t>(u));
      if (u <= 0xff) return Byte(0xcc), BigEndian(u, 1);
      if (u <= 0xffff) return Byte(0xcd), BigEndian(u, 2);
      if (u <= 0xffffffffU) return Byte(0xce), BigEndian(u, 4);
      return Byte(0xcf), BigEndian(u, 8);
    }
    // The low byte of -1 to -32 is 0xff down to 0xe0, which is already the tag of the short
    // negative form; -5 is the single byte 0xfb.
    if (v >= -32) return Byte(static_cast<std::uint8_t>(v));
    const auto u = static_cast<std::uint64_t>(v);
    if (v >= INT8_MIN) return Byte(0xd0), BigEndian(u, 1);
    if (v >= INT16_MIN) return Byte(0xd1), BigEndian(u, 2);
    if (v >= INT32_MIN) return Byte(0xd2), BigEndian(u, 4);
    return Byte(0xd3), BigEndian(u, 8);
  }
  void Float(double d) {
    Byte(0xcb);
    BigEndian(std::bit_cast<std::uint64_t>(d), 8);
  }
  // Picks the smallest header for a length. Below fix_limit the length sits inside the tag: a
  // 5-byte string starts with 0xa0 | 5 = 0xa5. A b8 of 0 marks a family without an 8-bit form, as
  // with arrays and maps, where 16 entries go straight to the 16-bit form.
  void Length(std::size_t n, std::uint8_t fix, std::uint8_t fix_limit, std::uint8_t b8, std::uint8_t b16,
              std::uint8_t b32) {
    if (n < fix_limit) return Byte(static_cast<std::uint8_t>(fix | n));
    if (b8 != 0 && n <= 0xff) return Byte(b8), BigEndian(n, 1);
    if (n <= 0xffff) return Byte(b16), BigEndian(n, 2);
    Byte(b32);
    BigEndian(n, 4);
  }
  void Str(std::string_view s) {
    Length(s.size(), 0xa0, 32, 0xd9, 0xda, 0xdb);
    out.append(s);
  }
  void Bin(std::string_view s) {
    // Binary has no short form; a limit of 0 keeps the first branch of Length from being taken.
    Length(s.size(), 0, 0, 0xc4, 0xc5, 0xc6);
    out.append(s);
  }
  void ArrayHeader(std::size_t n) { Length(n, 0x90, 16, 0, 0xdc, 0xdd); }
  void MapHeader(std::size_t n) { Length(n, 0x80, 16, 0, 0xde, 0xdf); }
};

Error DoesNotFit(const Value& v, const Type& type) {
  return MakeError("value of type " + v.GetType().FriendlyName() + " does not fit type " + type.FriendlyName());
}

// Writes a value that conforms to `type`. What sits in a dynamic slot is
// checked against its own type there, where the check of the enclosing
// value stopped.
std::optional<Error> Encode(Writer& w, const Value& v, const Type& type) {
  // A value in a dynamic slot travels as [type JSON, value], nulls and
  // unknowns too; only a value of no type of its own is written bare.
  if (type.Kind() == TypeKind::Dynamic && v.GetType().Kind() != TypeKind::Dynamic) {
    // Checked here because Encode itself reads members and elements without testing that they
    // match the type.
    if (!v.Conforms(v.GetType())) return DoesNotFit(v, v.GetType());
    w.ArrayHeader(2);
    w.Bin(v.GetType().ToJson());
    // The value's own type is not dynamic, so this call passes the branch above and writes the
    // bare value.
    return Encode(w, v, v.GetType());
  }
  if (v.IsUnknown()) return w.Unknown(), std::nullopt;
  if (v.IsNull()) return w.Nil(), std::nullopt;
  switch (type.Kind()) {
    case TypeKind::Dynamic:  // only null and unknown values are of no type
      return std::nullopt;
    case TypeKind::String: w.Str(v.AsString()); return std::nullopt;
    case TypeKind::Bool: w.Boolean(v.AsBool()); return std::nullopt;
    // Tries an integer, then a double that holds the number exactly, then text, so no digits are
    // lost to rounding. DecodeItem accepts all three forms for a number.
    case TypeKind::Number: {
      const auto& n = v.AsNumber();
      if (const auto i = n.ToInt64()) {
        w.Int(*i);
      } else if (n.IsExactDouble()) {
        w.Float(n.ToDouble());
      } else {
        w.Str(n.Text());
      }
      return std::nullopt;
    }
    case TypeKind::List:
    case TypeKind::Set:
      w.ArrayHeader(v.Elements().size());
      for (const auto& e : v.Elements())
        if (auto err = Encode(w, e, type.ElementType())) return err;
      return std::nullopt;
    case TypeKind::Tuple: {
      const auto& types = type.TupleElementTypes();
      // The count comes from the type and the elements are indexed by it, so v must have at least
      // as many elements as the type.
      w.ArrayHeader(types.size());
      for (std::size_t i = 0; i < types.size(); ++i)
        if (auto err = Encode(w, v.Elements()[i], types[i])) return err;
      return std::nullopt;
    }
    case TypeKind::Map:
      w.MapHeader(v.Members().size());
      for (const auto& [k, m] : v.Members()) {
        w.Str(k);
        if (auto err = Encode(w, m, type.ElementType())) return err;
      }
      return std::nullopt;
    case TypeKind::Object:
      // The type decides which attributes are written and in what order. The result of find is
      // used unchecked, so v must hold every attribute the type names.
      w.MapHeader(type.AttributeTypes().size());
      for (const auto& [name, at] : type.AttributeTypes()) {
        w.Str(name);
        if (auto err = Encode(w, v.Members().find(name)->second, at)) return err;
      }
      return std::nullopt;
  }
  return std::nullopt;
}

// One decoded MessagePack item header.
struct Item {
  // The kind tells which of the fields below is meaningful; the others keep their defaults. For
  // arrays and maps only the header has been consumed, and their entries are the next items.
  enum class Kind { Nil, Bool, Int, Uint, Float, Str, Bin, Array, Map, Ext } kind = Kind::Nil;
  bool b = false;
  std::int64_t i = 0;
  std::uint64_t u = 0;
  double f = 0;
  // Points into the reader's input, so it must be copied if it is to outlive that buffer.
  std::string_view bytes;    // str, bin, ext payload
  std::uint32_t count = 0;   // array or map entries
  std::int8_t ext_type = 0;  // ext
};

// Reads items front to back over a borrowed buffer. Lengths and counts from the data are compared
// with the bytes left before they are used.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}

  [[nodiscard]] bool AtEnd() const { return pos_ == in_.size(); }
  [[nodiscard]] std::size_t Remaining() const { return in_.size() - pos_; }

  // Reads one tag and whatever belongs to its header, plus the payload of strings, binaries and
  // extensions. The short forms, which keep a value or length in the tag's low bits, are sorted
  // out first, leaving 0xc0 to 0xdf for the switch.
  Result<Item> Next() {
    std::uint8_t tag = 0;
    if (!Take(1, tag)) return Truncated();
    Item item;
    if (tag <= 0x7f) return Int(tag);
    // The cast to a signed byte recovers the number: 0xfb becomes -5.
    if (tag >= 0xe0) return Int(static_cast<std::int8_t>(tag));
    if ((tag & 0xe0) == 0xa0) return Bytes(Item::Kind::Str, tag & 0x1f);
    if ((tag & 0xf0) == 0x90) return Container(Item::Kind::Array, tag & 0x0f);
    if ((tag & 0xf0) == 0x80) return Container(Item::Kind::Map, tag & 0x0f);
    std::uint64_t n = 0;
    switch (tag) {
      // A fresh Item is already Nil.
      case 0xc0: return item;
      case 0xc2:
      case 0xc3:
        item.kind = Item::Kind::Bool;
        item.b = tag == 0xc3;
        return item;
      case 0xc4:
      case 0xc5:
      case 0xc6:
        // Neighbouring tags double the width of the length field, so the shift turns 0xc4, 0xc5
        // and 0xc6 into 1, 2 and 4 bytes. The other tag families below use the same step.
        if (!Take(1 << (tag - 0xc4), n)) return Truncated();
        return Bytes(Item::Kind::Bin, n);
      case 0xc7:
      case 0xc8:
      case 0xc9:
        if (!Take(1 << (tag - 0xc7), n)) return Truncated();
        return Ext(n);
      case 0xca: {
        if (!Take(4, n)) return Truncated();
        item.kind = Item::Kind::Float;
        // The four bytes are a single-precision pattern, so they are reinterpreted as float first
        // and then widened to double.
        item.f = std::bit_cast<float>(static_cast<std::uint32_t>(n));
        return item;
      }
      case 0xcb:
        if (!Take(8, n)) return Truncated();
        item.kind = Item::Kind::Float;
        item.f = std::bit_cast<double>(n);
        return item;
      case 0xcc:
      case 0xcd:
      case 0xce:
      case 0xcf:
        if (!Take(1 << (tag - 0xcc), n)) return Truncated();
        item.kind = Item::Kind::Uint;
        item.u = n;
        return item;
      case 0xd0:
      case 0xd1:
      case 0xd2:
      case 0xd3: {
        const int width = 1 << (tag - 0xd0);
        if (!Take(width, n)) return Truncated();
        // Sign-extend from the item's width.
        const int shift = 64 - 8 * width;
        // For 0xd0 0xfb the width is 1 and the shift 56: 0xfb moves to the top byte, and the
        // arithmetic shift back fills in the sign, giving -5.
        return Int(static_cast<std::int64_t>(n << shift) >> shift);
      }
      case 0xd4:
      case 0xd5:
      case 0xd6:
      case 0xd7:
      // These tags imply payloads of 1, 2, 4, 8 and 16 bytes, with no length field.
      case 0xd8: return Ext(std::uint64_t{1} << (tag - 0xd4));
      case 0xd9:
      case 0xda:
      case 0xdb:
        if (!Take(1 << (tag - 0xd9), n)) return Truncated();
        return Bytes(Item::Kind::Str, n);
      case 0xdc:
      case 0xdd:
        if (!Take(tag == 0xdc ? 2 : 4, n)) return Truncated();
        return Container(Item::Kind::Array, n);
      case 0xde:
      case 0xdf:
        if (!Take(tag == 0xde ? 2 : 4, n)) return Truncated();
        return Container(Item::Kind::Map, n);
      // 0xc1 is the one tag that no branch above handles.
      default: return MakeError("invalid MessagePack byte 0xc1");
    }
  }

 private:
  static Error Truncated() { return MakeError("MessagePack data ends early"); }

  // Reads a big-endian integer of at most 8 bytes. On failure neither the position nor out
  // changes.
  template <class T>
  bool Take(int bytes, T& out) {
    if (Remaining() < static_cast<std::size_t>(bytes)) return false;
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<std::uint8_t>(in_[pos_++]);
    out = static_cast<T>(v);
    return true;
  }

  static Item Int(std::int64_t v) {
    Item item;
    item.kind = Item::Kind::Int;
    item.i = v;
    return item;
  }

  Result<Item> Bytes(Item::Kind kind, std::uint64_t n) {
    // Comparing with what is left, not adding n to the position, rules out overflow for a huge
    // length.
    if (n > Remaining()) return Truncated();
    Item item;
    item.kind = kind;
    item.bytes = in_.substr(pos_, n);
    pos_ += n;
    return item;
  }

  // The type byte comes between the length and the payload and is not counted in n.
  Result<Item> Ext(std::uint64_t n) {
    std::int8_t type = 0;
    if (!Take(1, type)) return Truncated();
    auto item = Bytes(Item::Kind::Ext, n);
    if (!item) return item;
    Item out = *item;
    out.ext_type = type;
    return out;
  }

  // Each entry takes at least one byte (two for a map pair), so a count
  // larger than what is left is refused before anything is allocated.
  Result<Item> Container(Item::Kind kind, std::uint64_t n) {
    // n comes from at most 32 bits, so doubling it cannot overflow here and the cast below drops
    // nothing.
    const std::uint64_t need = kind == Item::Kind::Map ? 2 * n : n;
    if (need > Remaining()) return Truncated();
    Item item;
    item.kind = kind;
    item.count = static_cast<std::uint32_t>(n);
    return item;
  }

  std::string_view in_;
  std::size_t pos_ = 0;
};

Error WrongShape(const Type& type, std::string_view what) {
  return MakeError("expected " + type.FriendlyName() + ", found " + std::string(what));
}

std::string_view KindName(Item::Kind k) {
  switch (k) {
    case Item::Kind::Nil: return "nil";
    case Item::Kind::Bool: return "bool";
    case Item::Kind::Int:
    case Item::Kind::Uint: return "integer";
    case Item::Kind::Float: return "float";
    case Item::Kind::Str: return "string";
    case Item::Kind::Bin: return "binary";
    case Item::Kind::Array: return "array";
    case Item::Kind::Map: return "map";
    case Item::Kind::Ext: return "extension";
  }
  return "?";
}

Result<Value> Decode(Reader& r, const Type& type, int depth);

// Copies the name out of the input. Binary is refused here, although a string value may arrive as
// binary.
Result<std::string> DecodeKey(Reader& r) {
  auto key = r.Next();
  if (!key) return key.error();
  if (key->kind != Item::Kind::Str)
    return MakeError("map key is " + std::string(KindName(key->kind)) + ", not a string");
  return std::string(key->bytes);
}

// Interprets a header that Next has already returned, reading on from r for any nested content.
// Nil and extensions are handled before the type is looked at, so either may stand in for a value
// of any type, a dynamic one included.
Result<Value> DecodeItem(Reader& r, const Item& item, const Type& type, int depth) {
  if (item.kind == Item::Kind::Nil) return Value::Null(type);
  if (item.kind == Item::Kind::Ext) {
    // Next has already consumed the payload, so whatever a refined unknown says beyond being
    // unknown is dropped.
    if (item.ext_type == kExtUnknown || item.ext_type == kExtRefinedUnknown) return Value::Unknown(type);
    return MakeError("unsupported MessagePack extension type " + std::to_string(item.ext_type));
  }
  switch (type.Kind()) {
    case TypeKind::String:
      if (item.kind != Item::Kind::Str && item.kind != Item::Kind::Bin) return WrongShape(type, KindName(item.kind));
      return Value::String(std::string(item.bytes));
    case TypeKind::Bool:
      if (item.kind != Item::Kind::Bool) return WrongShape(type, KindName(item.kind));
      return Value::Bool(item.b);
    case TypeKind::Number:
      switch (item.kind) {
        case Item::Kind::Int: return Value::Int(item.i);
        case Item::Kind::Uint: return Value::Num(Number::FromUint64(item.u));
        case Item::Kind::Float: {
          // An empty result is reported as an error, so a float that Number cannot take never
          // becomes a value.
          const auto n = Number::FromDouble(item.f);
          if (!n) return MakeError("number is not finite");
          return Value::Num(*n);
        }
        case Item::Kind::Str: return assemble::NumberFromText(item.bytes);
        default: return WrongShape(type, KindName(item.kind));
      }
    case TypeKind::List:
    case TypeKind::Set:
    case TypeKind::Tuple:
      if (item.kind != Item::Kind::Array) return WrongShape(type, KindName(item.kind));
      // The index is ignored: the reader stands at the right element only because Sequence asks
      // for them in order, once each.
      return assemble::Sequence(type, item.count, [&](std::size_t, const Type& t) { return Decode(r, t, depth); });
    case TypeKind::Map:
    case TypeKind::Object:
      if (item.kind != Item::Kind::Map) return WrongShape(type, KindName(item.kind));
      // The default rules matter here. Skipping an unknown attribute would leave its value unread,
      // and the next DecodeKey would take that value for a name. Repeated names are refused.
      return assemble::Members(
          type, item.count, [&](std::size_t) { return DecodeKey(r); },
          [&](std::size_t, const Type& t) { return Decode(r, t, depth); }, {});
    case TypeKind::Dynamic: {
      // A dynamic value travels as [type JSON, value].
      if (item.kind != Item::Kind::Array || item.count != 2) return WrongShape(type, KindName(item.kind));
      auto type_json = r.Next();
      if (!type_json) return type_json.error();
      if (type_json->kind != Item::Kind::Bin && type_json->kind != Item::Kind::Str)
        return MakeError("dynamic value without its type");
      auto actual = Type::FromJson(type_json->bytes);
      if (!actual) return actual.error();
      // The embedded type may itself contain dynamic slots, so the depth is carried on and not
      // restarted.
      return Decode(r, *actual, depth);
    }
  }
  return WrongShape(type, KindName(item.kind));
}

// Reads one complete value. The depth is passed by value, so it counts nesting and not siblings:
// the outermost value is at 1, and the 257th level is refused before its header is read.
Result<Value> Decode(Reader& r, const Type& type, int depth) {
  if (++depth > kMaxDepth) return MakeError("value is nested too deeply");
  auto item = r.Next();
  if (!item) return item.error();
  return DecodeItem(r, *item, type, depth);
}

}  // namespace

// The check up front is what lets Encode read the value without testing it. If a dynamic slot
// fails later, the bytes written so far are discarded with the Writer.
Result<std::string> EncodeMsgpack(const Value& value, const Type& type) {
  if (!value.Conforms(type)) return DoesNotFit(value, type);
  Writer w;
  if (auto err = Encode(w, value, type)) return *err;
  return std::move(w.out);
}

Result<Value> DecodeMsgpack(std::string_view bytes, const Type& type) {
  Reader r(bytes);
  auto v = Decode(r, type, 0);
  if (!v) return MakeError("invalid MessagePack value: " + v.error().message);
  // The input must be exactly one value: the two bytes 0xc0 0xc0 decode to a null with 1 byte left
  // over and are refused.
  if (!r.AtEnd())
    return MakeError("invalid MessagePack value: " + std::to_string(r.Remaining()) + " bytes after the value");
  return v;
}

}  // namespace platform::values
