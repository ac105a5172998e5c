// The health answer, the host report and the audit-log entry.
#include <gtest/gtest.h>

#include "quorvane/model_get_audit_log_200_response.h"
#include "quorvane/model_health_200_response.h"
#include "quorvane/model_reports_hosts_200_response.h"
#include "tests/quorvane/models_cases.h"

namespace {

using namespace quorvane;
using namespace models;

TEST(HealthModels, AnswerKeepsExtrasAtTheirLevel) {
  const std::string health = R"({"status":"OK","version":{"major":2,"minor":12,"revision":3}})";
  models::Run<Health200Response>(
      health, {
                  {health, health},
                  {R"({"status":"OK","version":{"major":2,"minor":12,"revision":3,"build":"b7"},"uptime":5})",
                   R"({"status":"OK","uptime":5,"version":{"build":"b7","major":2,"minor":12,"revision":3}})"},
                  {Patch(health, {{"status", "null"}}), Patch(health, {{"status", R"("")"}})},
                  {Patch(health, {{"version", R"({"major":2,"minor":12})"}}), Missing("revision")},
                  {Patch(health, {{"version", "null"}}), Missing("major")},
              });
}

TEST(ReportModels, ReportDecodesPlainly) {
  models::Run<ReportsHosts200Response>(
      "{}", {
                {"{}", "{}"},
                {"null", "{}"},
                {R"({"proxy":3,"redirection":1,"stream":0,"dead":2,"other":9})",
                 R"({"dead":2,"proxy":3,"redirection":1,"stream":0})"},
                {R"({"proxy":null})", "{}"},
                {R"({"proxy":2.5})",
                 "json: cannot unmarshal number 2.5 into field ReportsHosts200Response.proxy of type int64"},
                {"[]", "json: cannot unmarshal array into value of type ReportsHosts200Response"},
            });
  ReportsHosts200Response report;
  ASSERT_FALSE(internal::model::DecodeJSON(report, R"({"x":1})"));
  EXPECT_TRUE(report.ToMap().first.empty());
  EXPECT_FALSE(report.HasProxy());
  EXPECT_EQ(report.GetProxy(), 0);
}

TEST(AuditLogModels, EntryDecodesAsOneObject) {
  const std::string entry =
      R"({"id":1,"created_on":"2024-05-01 10:00:00","modified_on":"2024-05-01 10:00:00","user_id":1,)"
      R"("object_type":"proxy-host","object_id":7,"action":"created","meta":{"domain_names":["app.example.com"]}})";
  const std::string entryOut =
      R"({"action":"created","created_on":"2024-05-01 10:00:00","id":1,"meta":{"domain_names":["app.example.com"]},)"
      R"("modified_on":"2024-05-01 10:00:00","object_id":7,"object_type":"proxy-host","user_id":1})";
  models::Run<GetAuditLog200Response>(
      entry, {
                 {entry, entryOut},
                 {Patch(entry, {}, {"action"}), Missing("action")},
                 {Patch(entry, {}, {"user_id", "meta"}), Missing("user_id")},
                 {"[" + entry + "]", "json: cannot unmarshal array into value of type GetAuditLog200Response"},
                 {Patch(entry, {{"action", "1"}}),
                  "json: cannot unmarshal number 1 into field GetAuditLog200Response.action of type string"},
                 {Patch(entry, {{"meta", "true"}}),
                  "json: cannot unmarshal bool into field GetAuditLog200Response.meta of type map[string]any"},
             });
}

}  // namespace
