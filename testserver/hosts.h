// What every host kind of the server shares: list, get one, create, update,
// delete, enable and disable under one path, with the expansions; and the
// body, expansion and id helpers that other areas' routes use as well.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "testserver/server.h"

namespace testserver {

// One member of a host (or of another body object): its name, the value a
// new object gets when the create body leaves it out (for a required member
// only its kind counts), whether the create body must carry it, and whether
// it may also be a string (certificate ids). A host that the create body
// does not enable starts disabled, so that a client's enable call after
// the create runs.
struct HostMember {
  std::string name;
  json fallback;
  bool required = false;
  bool orString = false;
};

struct HostKind {
  std::string path;  // "/api/nginx/proxy-hosts"
  std::string area;  // "proxy-hosts"
  // The members that bodies may carry; `enabled` and `meta` included.
  std::vector<HostMember> members;
  // The expansions that the `expand` query may name, of "owner",
  // "certificate" and "access_list".
  std::vector<std::string> expansions;
  // Checks of a body's members beyond their kinds: the problem, or none.
  std::function<std::optional<std::string>(const json& body)> check{};
};

void AddHostRoutes(Server& server, HostKind kind);

// The members of a web host (proxy, redirection and 404 hosts): the domain
// names, certificate, TLS flags, advanced configuration, `enabled` and
// `meta`, then the kind's own.
std::vector<HostMember> WebHostMembers(std::vector<HostMember> own);

// The problem of a body object's members: one the list lacks, one of the
// wrong kind or, on create, a required one missing; none when all is well.
std::optional<std::string> MembersProblem(const std::vector<HostMember>& members, const json& body, bool create);

}  // namespace testserver
