// quorvane-docsgen [--check] EXAMPLES_DIR TEMPLATES_DIR DOCS_DIR
//
// Writes the provider's documentation pages into DOCS_DIR from the schemas
// the provider serves, the examples in EXAMPLES_DIR and the texts in
// TEMPLATES_DIR. With --check it writes nothing and fails when DOCS_DIR holds
// other pages than it would write.
#include <exception>
#include <iostream>
#include <string_view>

#include "internal/provider/provider.h"
#include "tools/docsgen/pages.h"

int main(int argc, char** argv) {
  const bool check = argc == 5 && std::string_view(argv[1]) == "--check";
  if (argc != (check ? 5 : 4)) {
    std::cerr << "usage: quorvane-docsgen [--check] EXAMPLES_DIR TEMPLATES_DIR DOCS_DIR\n";
    return 2;
  }
  const docsgen::fs::path examples = argv[argc - 3];
  const docsgen::fs::path templates = argv[argc - 2];
  const docsgen::fs::path docs = argv[argc - 1];

  const platform::framework::Context ctx;
  const auto provider = internal::provider::New(QUORVANE_VERSION)();
  const docsgen::Pages pages = docsgen::Generate(platform::framework::ReadCatalog(ctx, *provider), examples, templates);
  for (const auto& e : pages.errors) std::cerr << e << "\n";
  if (!pages.errors.empty()) return 1;

  if (check) {
    const auto differences = docsgen::Differences(pages, docs);
    for (const auto& d : differences) std::cerr << d << "\n";
    if (!differences.empty()) {
      std::cerr << "The documentation is not what the schemas and examples give: run scripts/docs.sh.\n";
      return 1;
    }
    return 0;
  }
  try {
    docsgen::Write(pages, docs);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
