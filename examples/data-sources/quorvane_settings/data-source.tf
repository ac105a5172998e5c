data "quorvane_settings" "current" {}

output "default_page" {
  value = data.quorvane_settings.current.default_site.page
}
