#include "tools/docsgen/pages.h"

#include <algorithm>
#include <deque>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace docsgen {

namespace {

namespace fw = platform::framework;
namespace schema = fw::schema;
namespace values = platform::values;

// Part of the text of each page, so a change here makes Differences report them all until they are
// written again.
constexpr const char* kGenerator = "quorvane-docsgen";

// Empty optional when the file cannot be opened, which callers tell apart from an empty file.
// Binary mode keeps line ends as they are, since Differences compares the bytes with what Write
// put out.
std::optional<std::string> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The text without trailing blank space, ending in one line end.
std::string Block(std::string_view text) {
  // Text that is blank throughout finds no such character and becomes a single line end.
  const auto end = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1)) + "\n";
}

// The Markdown form wins and the plain one stands in for it; Plain below prefers them the other
// way round, for the front matter.
std::string Markdown(const std::string& description, const std::string& markdown) {
  return markdown.empty() ? description : markdown;
}

std::string Plain(const std::string& description, const std::string& markdown) {
  return description.empty() ? markdown : description;
}

// Inline code whose delimiters are longer than any run of backticks inside.
std::string CodeSpan(const std::string& text) {
  // The longest run of backticks decides the fence: a``b holds a run of two and is enclosed in
  // three.
  size_t longest = 0;
  size_t run = 0;
  for (const char c : text) {
    run = c == '`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  const std::string fence(longest + 1, '`');
  // Markdown strips one blank from each side of such a span, so the padding keeps a backtick at
  // the edge apart from the fence. Testing longest first also keeps front() and back() away from
  // an empty text.
  const bool pad = longest > 0 && (text.front() == '`' || text.back() == '`');
  return pad ? fence + " " + text + " " + fence : fence + text + fence;
}

// A string in Terraform's quoted form.
std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    // Only a sign directly before a brace is doubled: ${a} becomes $${a}, while $5 stays as it is.
    // The brace itself is added by the next round of the loop.
    const bool starts_template = (c == '$' || c == '%') && i + 1 < s.size() && s[i + 1] == '{';
    if (starts_template) {
      out += c;  // "$${" and "%%{" stand for the literal text
      out += c;
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (static_cast<unsigned char>(c) < 0x20) {
      constexpr const char* kHex = "0123456789abcdef";
      out += "\\u00";
      out += kHex[(c >> 4) & 0xf];
      out += kHex[c & 0xf];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A value as it is written in a configuration.
std::string Literal(const values::Value& v) {
  // Tested before the type, because a null can carry any type and has no content to read.
  if (v.IsNull()) return "null";
  switch (v.GetType().Kind()) {
    case values::TypeKind::String: return Quoted(v.AsString());
    case values::TypeKind::Number: return v.AsNumber().Text();
    case values::TypeKind::Bool: return v.AsBool() ? "true" : "false";
    case values::TypeKind::List:
    case values::TypeKind::Set:
    // The three share the bracket form, and one without elements gives [].
    case values::TypeKind::Tuple: {
      std::string out;
      for (const auto& e : v.Elements()) out += (out.empty() ? "" : ", ") + Literal(e);
      return "[" + out + "]";
    }
    case values::TypeKind::Map:
    case values::TypeKind::Object: {
      std::string out;
      // Keys are quoted too, so one that is no plain identifier still reads back: { "a b" = 1 }.
      for (const auto& [k, e] : v.Members()) out += (out.empty() ? "" : ", ") + Quoted(k) + " = " + Literal(e);
      return out.empty() ? "{}" : "{ " + out + " }";
    }
    case values::TypeKind::Dynamic: break;
  }
  return "null";
}

// Element types are followed down, as in List of Set of String; objects and tuples are named
// without their members.
std::string TypeName(const values::Type& t) {
  switch (t.Kind()) {
    case values::TypeKind::String: return "String";
    case values::TypeKind::Number: return "Number";
    case values::TypeKind::Bool: return "Bool";
    case values::TypeKind::Dynamic: return "Dynamic";
    case values::TypeKind::List: return "List of " + TypeName(t.ElementType());
    case values::TypeKind::Set: return "Set of " + TypeName(t.ElementType());
    case values::TypeKind::Map: return "Map of " + TypeName(t.ElementType());
    case values::TypeKind::Object: return "Object";
    case values::TypeKind::Tuple: return "Tuple";
  }
  return "Dynamic";
}

// Nested attributes are named by their nesting, as their members get a section of their own; the
// others go by their value type.
std::string TypeName(const schema::Attribute& a) {
  switch (a.Kind()) {
    case schema::AttributeKind::SetNested: return "Attributes Set";
    case schema::AttributeKind::SingleNested: return "Attributes";
    default: return TypeName(a.Type());
  }
}

// The text ends a sentence, so that another can follow.
std::string Sentence(std::string text) {
  // Empty text stays empty, so that what follows gets no leading blank. "The port" becomes "The
  // port. ", while "One of:" only gets the blank.
  if (text.empty()) return text;
  if (std::string_view(".!?:").find(text.back()) == std::string_view::npos) text += '.';
  return text + " ";
}

// A nested schema still to be written: the attribute and its path from the
// top ("proxy_hosts", "locations").
struct Nested {
  std::vector<std::string> path;
  // Not owned: it points at an element of the vector given to Sections, which must outlive the
  // queue entry.
  const schema::Attribute* attribute;

  // Gives nestedatt--proxy_hosts--locations for the path above. The link in AttributeLine and the
  // id in SchemaSection both come from here and so agree.
  [[nodiscard]] std::string Anchor() const {
    std::string out = "nestedatt";
    for (const auto& step : path) out += "--" + step;
    return out;
  }
  [[nodiscard]] std::string Dotted() const {
    std::string out;
    for (const auto& step : path) out += (out.empty() ? "" : ".") + step;
    return out;
  }
};

std::string AttributeLine(const schema::Attribute& a, const std::optional<Nested>& nested) {
  std::string line = "- " + CodeSpan(a.Name()) + " (" + TypeName(a);
  if (a.IsSensitive()) line += ", Sensitive";
  line += ")";
  std::string text = Markdown(a.Description(), a.MarkdownDescription());
  for (const auto& v : a.Validators()) text = Sentence(std::move(text)) + v->MarkdownDescription();
  if (const auto& def = a.Default()) text = Sentence(std::move(text)) + "Defaults to " + CodeSpan(Literal(*def)) + ".";
  if (nested)
    text += (text.empty() ? "(" : " (") + std::string("see [below for nested schema](#") + nested->Anchor() + "))";
  if (!text.empty()) line += " " + text;
  return line + "\n";
}

// The attributes in the sections Required, Optional and Read-Only, each by
// name; nested schemas met are queued, below `path`.
std::string Sections(const std::vector<schema::Attribute>& attributes, const std::vector<std::string>& path,
                     bool headings, std::deque<Nested>& queue) {
  std::vector<const schema::Attribute*> sorted;
  sorted.reserve(attributes.size());
  for (const auto& a : attributes) sorted.push_back(&a);
  std::ranges::sort(sorted, {}, [](const schema::Attribute* a) { return a->Name(); });

  struct Section {
    const char* title;
    bool (*holds)(const schema::Attribute&);
  };
  static constexpr Section kSections[] = {
      {"Required", [](const schema::Attribute& a) { return a.IsRequired(); }},
      {"Optional", [](const schema::Attribute& a) { return a.IsOptional(); }},
      {"Read-Only", [](const schema::Attribute& a) { return a.IsComputed() && !a.IsOptional() && !a.IsRequired(); }},
  };
  std::string out;
  for (const auto& section : kSections) {
    std::string lines;
    for (const auto* a : sorted) {
      if (!section.holds(*a)) continue;
      std::optional<Nested> nested;
      if (a->IsNested()) {
        auto steps = path;
        steps.push_back(a->Name());
        nested = Nested{std::move(steps), a};
        queue.push_back(*nested);
      }
      lines += AttributeLine(*a, nested);
    }
    if (lines.empty()) continue;
    out += headings ? "### " + std::string(section.title) + "\n\n" : std::string(section.title) + ":\n\n";
    out += lines + "\n";
  }
  return out;
}

// "## Schema" of a schema, its nested schemas after its own attributes.
std::string SchemaSection(const schema::Schema& s) {
  std::deque<Nested> queue;
  std::string out = "<!-- schema generated by " + std::string(kGenerator) + " -->\n## Schema\n\n";
  out += Sections(s.Attributes, {}, true, queue);
  // First in, first out: the nested schemas of one level come before those inside them. The loop
  // ends because an entry only queues schemas one level deeper.
  while (!queue.empty()) {
    // Copied, because pop_front destroys the element and Sections appends to the same queue.
    const Nested n = queue.front();
    queue.pop_front();
    out += "<a id=\"" + n.Anchor() + "\"></a>\n### Nested Schema for " + CodeSpan(n.Dotted()) + "\n\n";
    out += Sections(n.attribute->NestedAttributes(), n.path, false, queue);
  }
  return out;
}

// The category that a description starts with: "Hosts" of "Hosts --- ...";
// empty when it names none.
std::string Category(const std::string& description) {
  const auto end = description.find(" --- ");
  return end == std::string::npos ? std::string() : description.substr(0, end);
}

std::string FrontMatter(const std::string& title, const std::string& description) {
  std::string out = "---\npage_title: \"" + title + "\"\nsubcategory: \"" + Category(description) +
                    "\"\ndescription: |-\n";
  // The description is a YAML block, so its lines are indented by two blanks to belong to it;
  // empty lines need none. An empty description must not go through Block, which would turn it
  // into an empty line.
  std::istringstream lines(description.empty() ? "" : Block(description));
  for (std::string line; std::getline(lines, line);) out += line.empty() ? "\n" : "  " + line + "\n";
  return out + "---\n\n";
}

// Block makes sure that the closing fence starts on a line of its own, even when the text lacks a
// final line end.
std::string Fenced(const char* language, const std::string& text) {
  return std::string("```") + language + "\n" + Block(text) + "```\n\n";
}

// The page's top: front matter, title, description, the page's own text
// and example.
std::string Head(const std::string& title, const std::string& heading, const schema::Schema& s,
                 const std::string& example, const std::string& text = {}) {
  // The front matter takes the plain description, the body below the Markdown one.
  std::string out = FrontMatter(title, Plain(s.Description, s.MarkdownDescription));
  out += "# " + heading + "\n\n";
  const std::string description = Markdown(s.Description, s.MarkdownDescription);
  if (!description.empty()) out += Block(description) + "\n";
  if (!text.empty()) out += Block(text) + "\n";
  return out + "## Example Usage\n\n" + Fenced("terraform", example);
}

// Where a section's pages and examples are.
struct Layout {
  const char* folder;        // under docs/ and examples/
  const char* example_file;  // in the component's example folder
};

template <class Section>
constexpr Layout kLayout = {};
template <>
constexpr Layout kLayout<fw::ResourceSection> = {"resources", "resource.tf"};
template <>
constexpr Layout kLayout<fw::DataSourceSection> = {"data-sources", "data-source.tf"};
template <>
constexpr Layout kLayout<fw::EphemeralSection> = {"ephemeral-resources", "ephemeral-resource.tf"};

// The words of a shell command line: blanks separate them, and quotes
// ('...', "..." with \" and \\) keep what they enclose.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::optional<std::string> word;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == ' ' || c == '\t') {
      if (word) {
        words.push_back(std::move(*word));
        word.reset();
      }
      continue;
    }
    if (!word) word.emplace();
    if (c == '\'') {
      const auto end = line.find('\'', i + 1);
      *word += line.substr(i + 1, end - i - 1);
      i = end == std::string_view::npos ? line.size() : end;
    } else if (c == '"') {
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) ++i;
        *word += line[i];
      }
    } else {
      *word += c;
    }
  }
  if (word) words.push_back(*word);
  return words;
}

// The import blocks of the commands "terraform import ADDRESS ID" in an
// import example; empty when it has none.
std::string ImportBlocks(const std::string& example) {
  std::string out;
  std::istringstream lines(example);
  for (std::string line; std::getline(lines, line);) {
    const auto words = Words(line);
    // Exactly four words are accepted, so comments, blank lines and commands with options are
    // passed over.
    if (words.size() != 4 || words[0] != "terraform" || words[1] != "import") continue;
    // The address is a reference and stays bare, while the ID is a string: an ID of 5 is written
    // as "5".
    out += (out.empty() ? "" : "\n") + std::string("import {\n  to = ") + words[2] + "\n  id = " + Quoted(words[3]) +
           "\n}\n";
  }
  return out;
}

// "## Import" of a resource: an import block and the command, made from the
// example of the command, when it can be imported, and that it cannot
// otherwise.
std::string ImportSection(const fw::ResourceSection::EntryType& entry, const fs::path& folder, Pages& pages) {
  const auto resource = entry.make();
  const bool importable = dynamic_cast<const fw::resource::ResourceWithImportState*>(resource.get()) != nullptr;
  const fs::path file = folder / "import.sh";
  const auto example = ReadFile(file);
  if (importable && !example) {
    pages.errors.push_back(file.string() + ": missing, though the resource can be imported");
  } else if (!importable && example) {
    pages.errors.push_back(file.string() + ": the resource cannot be imported");
  }
  if (!importable) return "## Import\n\nThis resource cannot be imported.\n";
  const std::string blocks = ImportBlocks(example.value_or(""));
  if (example && blocks.empty()) pages.errors.push_back(file.string() + ": no terraform import command");
  return "## Import\n\nImport is supported using the following syntax:\n\n"
         "In Terraform 1.5 and later, an `import` block with the `id` attribute imports it, for example:\n\n" +
         Fenced("terraform", blocks) + "The `terraform import` command imports it too, for example:\n\n" +
         Fenced("shell", example.value_or(""));
}

// The page's name of a component: its type name without the provider's
// prefix ("proxy_host" of "quorvane_proxy_host").
std::string ShortName(const std::string& name, const std::string& provider) {
  // The prefix counts only at the start, and a name that consists of nothing else is kept whole,
  // so that the page's name is not empty.
  const std::string prefix = provider + "_";
  return name.rfind(prefix, 0) == 0 && name.size() > prefix.size() ? name.substr(prefix.size()) : name;
}

template <class Section>
void ComponentPages(const fw::Catalog& catalog, const fs::path& examples, Pages& pages) {
  constexpr Layout layout = kLayout<Section>;
  for (const auto& [name, entry] : Section::Of(catalog)) {
    const fs::path folder = examples / layout.folder / name;
    const fs::path file = folder / layout.example_file;
    const auto example = ReadFile(file);
    if (!example) pages.errors.push_back(file.string() + ": missing");
    std::string page = Head(name + " " + Section::kLabel + " - " + catalog.type_name,
                            name + " (" + Section::kLabel + ")", *entry.schema, example.value_or(""));
    page += SchemaSection(*entry.schema);
    if constexpr (std::is_same_v<Section, fw::ResourceSection>) page += ImportSection(entry, folder, pages);
    pages.files[fs::path(layout.folder) / (ShortName(name, catalog.type_name) + ".md")] = Block(page);
  }
}

// Paths are relative to the folder so that they can be looked up in Pages::files. A folder that
// does not exist yet gives an empty set, and files with other extensions are left out, which keeps
// Write from removing them.
std::set<fs::path> MarkdownFiles(const fs::path& dir) {
  std::set<fs::path> out;
  if (!fs::is_directory(dir)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file() && e.path().extension() == ".md") out.insert(fs::relative(e.path(), dir));
  }
  return out;
}

}  // namespace

Pages Generate(const fw::Catalog& catalog, const fs::path& examples, const fs::path& templates) {
  Pages pages;
  for (const auto& d : catalog.diagnostics) {
    if (d.severity == fw::diag::Severity::Error) pages.errors.push_back("provider: " + d.summary + ": " + d.detail);
  }
  const fs::path provider_example = examples / "provider" / "provider.tf";
  const auto example = ReadFile(provider_example);
  if (!example) pages.errors.push_back(provider_example.string() + ": missing");
  const std::string& name = catalog.type_name;
  const std::string text = ReadFile(templates / "index.md").value_or("");
  pages.files["index.md"] = Block(Head(name + " Provider", name + " Provider", catalog.provider_schema,
                                       example.value_or(""), text) +
                                  SchemaSection(catalog.provider_schema));
  ComponentPages<fw::ResourceSection>(catalog, examples, pages);
  ComponentPages<fw::DataSourceSection>(catalog, examples, pages);
  ComponentPages<fw::EphemeralSection>(catalog, examples, pages);
  return pages;
}

// Does not look at pages.errors. Stale pages go first, so an exception on a later page leaves them
// removed and the earlier pages written.
void Write(const Pages& pages, const fs::path& dir) {
  // The set is complete before the first removal, so no directory is being walked while its files
  // disappear.
  for (const auto& stale : MarkdownFiles(dir)) {
    if (pages.files.count(stale) == 0) fs::remove(dir / stale);
  }
  for (const auto& [relative, text] : pages.files) {
    const fs::path p = dir / relative;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a write that fails only then still shows in the check below.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + p.string());
  }
}

// An empty result means that the folder matches byte for byte. Missing and differing pages come
// first in path order, then the files that are no page.
std::vector<std::string> Differences(const Pages& pages, const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& [relative, text] : pages.files) {
    const auto current = ReadFile(dir / relative);
    if (!current) {
      out.push_back((dir / relative).string() + ": missing");
    } else if (*current != text) {
      out.push_back((dir / relative).string() + ": differs");
    }
  }
  for (const auto& file : MarkdownFiles(dir)) {
    if (pages.files.count(file) == 0) out.push_back((dir / file).string() + ": no such page");
  }
  return out;
}

}  // namespace docsgen
