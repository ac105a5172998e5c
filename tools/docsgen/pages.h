// The provider's documentation, one Markdown page per component and one for
// the provider block, written from the schemas that the provider serves and
// from the example files.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/framework/catalog.h"

namespace docsgen {

namespace fs = std::filesystem;

struct Pages {
  // Page texts by path relative to the documentation folder:
  // index.md, resources/<name>.md, data-sources/<name>.md,
  // ephemeral-resources/<name>.md, each <name> without the provider's type
  // name and its underscore ("proxy_host").
  std::map<fs::path, std::string> files;
  // Why the pages are incomplete: mistakes in the provider's definitions,
  // examples that are missing or that do not fit their component.
  std::vector<std::string> errors;
};

// The pages of the catalog's provider; `examples` holds provider/provider.tf,
// resources/<name>/resource.tf (and import.sh, the `terraform import`
// command, for resources that can be imported),
// data-sources/<name>/data-source.tf and
// ephemeral-resources/<name>/ephemeral-resource.tf, <name> being the whole
// type name. `templates` may hold index.md, the provider page's own text
// (shown after the provider's description).
Pages Generate(const platform::framework::Catalog& catalog, const fs::path& examples, const fs::path& templates);

// Writes the pages into `dir` and removes the Markdown files there that are
// no page. Throws std::runtime_error or std::filesystem::filesystem_error
// when a file cannot be written.
void Write(const Pages& pages, const fs::path& dir);

// How `dir` differs from the pages: one line for each page that is missing
// there or has another text, and for each Markdown file there that is no page.
std::vector<std::string> Differences(const Pages& pages, const fs::path& dir);

}  // namespace docsgen
