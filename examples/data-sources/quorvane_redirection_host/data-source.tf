data "quorvane_redirection_host" "old_site" {
  id = 42
}

output "redirect_target" {
  value = data.quorvane_redirection_host.old_site.forward_domain_name
}
