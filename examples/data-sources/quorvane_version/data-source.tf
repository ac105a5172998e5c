data "quorvane_version" "current" {}

output "quorvane_version" {
  value = data.quorvane_version.current.version
}
