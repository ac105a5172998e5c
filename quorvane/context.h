// Request contexts: immutable chains of values keyed by `contextKey`.
#pragma once

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace quorvane {

// A key under which a context carries a value for the client. A lookup
// matches only a key of this type with the same text.
class contextKey {
 public:
  explicit contextKey(std::string text) : text_(std::move(text)) {}
  [[nodiscard]] std::string String() const { return "auth " + text_; }
  [[nodiscard]] const std::string& Text() const { return text_; }
  friend bool operator==(const contextKey&, const contextKey&) = default;

 private:
  std::string text_;
};

// Bearer token (std::string).
inline const contextKey ContextAccessToken{"accesstoken"};
// Index into the server list (int).
inline const contextKey ContextServerIndex{"serverIndex"};
// Operation key to server index (std::map<std::string, int>).
inline const contextKey ContextOperationServerIndices{"serverOperationIndices"};
// Server variable values (std::map<std::string, std::string>).
inline const contextKey ContextServerVariables{"serverVariables"};
// Operation key to server variable values
// (std::map<std::string, std::map<std::string, std::string>>).
inline const contextKey ContextOperationServerVariables{"serverOperationVariables"};

// A request context. A default-constructed Context is "no context at all";
// Background() is the empty root that every derived context starts from.
// Contexts are never cancelled and carry no deadline.
class Context {
 public:
  Context() = default;
  static Context Background();

  [[nodiscard]] bool IsNil() const { return node_ == nullptr; }
  // A new context carrying `value` under `key`, in front of this one's values.
  [[nodiscard]] Context WithValue(const contextKey& key, std::any value) const;
  // The value under `key`, nearest first; null when there is none.
  [[nodiscard]] const std::any* Value(const contextKey& key) const;

 private:
  struct Node {
    std::shared_ptr<const Node> parent;
    std::optional<contextKey> key;
    std::any value;
  };
  explicit Context(std::shared_ptr<const Node> node) : node_(std::move(node)) {}
  std::shared_ptr<const Node> node_;
};

}  // namespace quorvane
