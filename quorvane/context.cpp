/*
 * Derives contexts by linking a new node to its parent, so lookups walk from the newest value back
 * to the root.
 */
#include "quorvane/context.h"

namespace quorvane {

Context Context::Background() {
  static const auto root = std::make_shared<const Node>();
  return Context(root);
}

Context Context::WithValue(const contextKey& key, std::any value) const {
  auto parent = node_ ? node_ : Background().node_;
  return Context(std::make_shared<const Node>(Node{std::move(parent), key, std::move(value)}));
}

const std::any* Context::Value(const contextKey& key) const {
  for (const Node* n = node_.get(); n != nullptr; n = n->parent.get()) {
    // The root has no key and is passed over.
    if (n->key && *n->key == key) return &n->value;
  }
  return nullptr;
}

}  // namespace quorvane
