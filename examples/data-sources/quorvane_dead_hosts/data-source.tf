data "quorvane_dead_hosts" "all" {}

output "dead_domains" {
  value = flatten([for h in data.quorvane_dead_hosts.all.dead_hosts : h.domain_names])
}
