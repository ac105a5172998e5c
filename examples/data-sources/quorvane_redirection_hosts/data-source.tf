data "quorvane_redirection_hosts" "all" {}

output "redirected_domains" {
  value = flatten([for h in data.quorvane_redirection_hosts.all.redirection_hosts : h.domain_names])
}
