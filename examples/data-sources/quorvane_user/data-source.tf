data "quorvane_user" "ops" {
  id = 2
}

output "ops_can_manage_proxy_hosts" {
  value = data.quorvane_user.ops.permissions.proxy_hosts == "manage"
}
