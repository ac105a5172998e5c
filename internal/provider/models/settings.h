// The state of the settings resource and data source: the server's default
// site, picked out of its list of settings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/provider/models/conversions.h"
#include "quorvane/model_get_settings_200_response_inner.h"
#include "quorvane/model_update_setting_request.h"

namespace internal::provider::models {

struct SettingDefaultSite {
  fw::types::String Page;
  fw::types::String Redirect;
  fw::types::String Html;

  static auto Attributes() {
    return fw::Fields(fw::Field("page", &SettingDefaultSite::Page),
                      fw::Field("redirect", &SettingDefaultSite::Redirect),
                      fw::Field("html", &SettingDefaultSite::Html));
  }
  static platform::values::Type GetType() { return fw::ObjectTypeOf<SettingDefaultSite>(); }

  // Fills the three attributes from the setting; without one all are null.
  // `page` is the text of a string or number value, null for other shapes;
  // `redirect` and `html` are the texts of those meta members, null when a
  // member is missing or JSON null.
  void Write(const fw::Context& ctx, const quorvane::GetSettings200ResponseInner* setting,
             fw::diag::Diagnostics& diags);
  // Whether every member is known, so that the update body needs nothing of
  // the server's current site.
  [[nodiscard]] bool Complete() const;
  // The update body: value the page, meta the redirect and html. A member
  // that is not known (left out of the configuration) carries what
  // `current`, the server's site at this moment, holds, and is left out when
  // that is not known either; a configured "" is sent and clears it.
  [[nodiscard]] quorvane::UpdateSettingRequest ToRequest(const fw::Context& ctx, const SettingDefaultSite& current,
                                                         fw::diag::Diagnostics& diags) const;
};

// The `default_site` object of a setting.
std::pair<fw::types::Object, fw::diag::Diagnostics> ObjectSettingDefaultSiteFrom(
    const fw::Context& ctx, const quorvane::GetSettings200ResponseInner& setting);
// The record of a `default_site` object; a null or unknown object gives an
// error and three nulls.
std::pair<SettingDefaultSite, fw::diag::Diagnostics> SettingDefaultSiteAs(const fw::Context& ctx,
                                                                          const fw::types::Object& object);

// The id of the one setting that the provider manages.
inline constexpr std::string_view kDefaultSiteId = "default-site";

// The last setting of the list with the default site's id; none without one.
const quorvane::GetSettings200ResponseInner* FindDefaultSite(
    const std::vector<quorvane::GetSettings200ResponseInner>& settings);

// What the server's list of settings lacks to show its default site's
// members to an update that keeps those the plan leaves open: "no
// \"default-site\" setting", or "a \"default-site\" setting with a null
// meta"; empty when it shows them. A meta without a member shows that the
// server holds none of it; the value is not asked for, the page being
// always planned.
std::string DefaultSiteLacks(const std::vector<quorvane::GetSettings200ResponseInner>& settings);

struct Settings {
  fw::types::Object DefaultSite;

  static auto Attributes() {
    return fw::Fields(fw::Field("default_site", &Settings::DefaultSite, SettingDefaultSite::GetType()));
  }

  // `default_site` from the last setting of the list with the default
  // site's id. Without one it keeps what it held, except that what was not
  // known yet becomes null: the state never holds an unknown value.
  void Write(const fw::Context& ctx, const std::vector<quorvane::GetSettings200ResponseInner>& settings,
             fw::diag::Diagnostics& diags);
};

}  // namespace internal::provider::models
