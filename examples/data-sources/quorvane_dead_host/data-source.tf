data "quorvane_dead_host" "retired" {
  id = 42
}

output "retired_domains" {
  value = data.quorvane_dead_host.retired.domain_names
}
