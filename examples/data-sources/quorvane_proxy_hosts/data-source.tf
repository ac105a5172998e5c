data "quorvane_proxy_hosts" "all" {}

output "proxied_domains" {
  value = flatten([for h in data.quorvane_proxy_hosts.all.proxy_hosts : h.domain_names])
}
