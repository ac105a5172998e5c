/*
 * Translates between the server's list of settings, the default_site object of the state and the
 * body of a settings update. Settings::Write looks the setting up with FindDefaultSite and
 * converts it through SettingDefaultSite::Write; when the list has none, Settled tidies what the
 * record already held. ToRequest merges two records, the planned site and the server's current
 * one, which fills in what the plan leaves open.
 */
#include "internal/provider/models/settings.h"

#include <string>

namespace internal::provider::models {

namespace {

using fw::types::String;

// The page of a setting value: a string as it is, a number in its shortest
// form (the server may answer "404" as 404); null for other shapes.
String PageOf(const quorvane::GetSettings200ResponseInnerValue& value) {
  if (value.String) return String::Value(*value.String);
  // The first shape that is set wins. A Float32 of 404 gives "404", the same text as the string
  // form, so the state reads alike whichever shape the server answers with.
  if (value.Float32) return String::Value(quorvane::FormatShortest(*value.Float32));
  if (value.Int64) return String::Value(std::to_string(*value.Int64));
  return String::Null();
}

// The text of a meta member; null when it is missing or JSON null, so that
// the state never holds a placeholder that a later update would send.
String MetaMemberOf(const std::optional<quorvane::Object>& meta, const std::string& name) {
  if (!meta) return String::Null();
  const auto it = meta->find(name);
  if (it == meta->end() || it->second.IsNull()) return String::Null();
  return String::Value(MetaText(it->second));
}

// A `default_site` that no setting replaced, with every value that is not
// known yet null.
fw::types::Object Settled(const fw::Context& ctx, const fw::types::Object& held, fw::diag::Diagnostics& diags) {
  // Null and unknown objects are handled before the conversion below, which would report an error
  // for either.
  if (held.IsUnknown()) return fw::types::Object::Null(SettingDefaultSite::GetType());
  if (held.IsNull()) return held;
  auto site = Take(SettingDefaultSiteAs(ctx, held), diags);
  bool changed = false;
  for (String* member : {&site.Page, &site.Redirect, &site.Html}) {
    if (!member->IsUnknown()) continue;
    *member = String::Null();
    changed = true;
  }
  // The held object is rebuilt only if a member was replaced. For example, an unknown page beside
  // a known html gives a null page and the same html.
  if (!changed) return held;
  return Take(fw::types::ObjectValueFrom(ctx, SettingDefaultSite::GetType(), site), diags);
}

}  // namespace

void SettingDefaultSite::Write(const fw::Context&, const quorvane::GetSettings200ResponseInner* setting,
                               fw::diag::Diagnostics&) {
  if (setting == nullptr) {
    Page = Redirect = Html = String::Null();
    return;
  }
  const auto meta = setting->GetMeta();
  Page = PageOf(setting->GetValue());
  Redirect = MetaMemberOf(meta, "redirect");
  Html = MetaMemberOf(meta, "html");
}

bool SettingDefaultSite::Complete() const { return Page.IsKnown() && Redirect.IsKnown() && Html.IsKnown(); }

quorvane::UpdateSettingRequest SettingDefaultSite::ToRequest(const fw::Context&, const SettingDefaultSite& current,
                                                             fw::diag::Diagnostics&) const {
  // The planned text, else the server's; none when neither is known.
  const auto text = [](const String& planned, const String& held) -> const String* {
    // A configured "" is known and so wins over the server's text, whereas a null or unknown plan
    // falls back to it: planned null with held "hi" sends "hi". The result points into the record
    // it came from, so pass only members that outlive its use, never temporaries.
    return planned.IsKnown() ? &planned : held.IsKnown() ? &held : nullptr;
  };
  quorvane::UpdateSettingRequestMeta meta;
  if (const String* redirect = text(Redirect, current.Redirect)) meta.SetRedirect(redirect->ValueString());
  if (const String* html = text(Html, current.Html)) meta.SetHtml(html->ValueString());
  quorvane::UpdateSettingRequest body;
  if (const String* page = text(Page, current.Page)) body.SetValue(page->ValueString());
  // Meta is attached even when neither member was set, while value is left out if no page is
  // known.
  body.SetMeta(std::move(meta));
  return body;
}

std::pair<fw::types::Object, fw::diag::Diagnostics> ObjectSettingDefaultSiteFrom(
    const fw::Context& ctx, const quorvane::GetSettings200ResponseInner& setting) {
  return ObjectOfWritten<SettingDefaultSite>(ctx, setting);
}

std::pair<SettingDefaultSite, fw::diag::Diagnostics> SettingDefaultSiteAs(const fw::Context& ctx,
                                                                          const fw::types::Object& object) {
  SettingDefaultSite site;
  fw::diag::Diagnostics diags = object.As(ctx, site);
  return {std::move(site), std::move(diags)};
}

const quorvane::GetSettings200ResponseInner* FindDefaultSite(
    const std::vector<quorvane::GetSettings200ResponseInner>& settings) {
  const quorvane::GetSettings200ResponseInner* found = nullptr;
  for (const auto& setting : settings) {
    // There is no early exit, so a later duplicate of the id replaces an earlier one. The pointer
    // refers into the caller's vector and is valid only while that vector is unchanged.
    if (setting.GetId() == kDefaultSiteId) found = &setting;
  }
  return found;
}

std::string DefaultSiteLacks(const std::vector<quorvane::GetSettings200ResponseInner>& settings) {
  const auto* setting = FindDefaultSite(settings);
  if (setting == nullptr) return "no " + quorvane::Quote(kDefaultSiteId) + " setting";
  // Checked after the lookup, since a setting with null meta would make redirect and html read as
  // null, just as if the server held neither.
  if (!setting->GetMeta()) return "a " + quorvane::Quote(kDefaultSiteId) + " setting with a null meta";
  return "";
}

void Settings::Write(const fw::Context& ctx, const std::vector<quorvane::GetSettings200ResponseInner>& settings,
                     fw::diag::Diagnostics& diags) {
  if (const auto* setting = FindDefaultSite(settings)) {
    DefaultSite = Take(ObjectSettingDefaultSiteFrom(ctx, *setting), diags);
  } else {
    // This reads the member it overwrites, so the record must already hold the plan or the earlier
    // state when Write is called.
    DefaultSite = Settled(ctx, DefaultSite, diags);
  }
}

}  // namespace internal::provider::models
