data "quorvane_proxy_host" "app" {
  id = 42
}

output "app_forward" {
  value = "${data.quorvane_proxy_host.app.forward_scheme}://${data.quorvane_proxy_host.app.forward_host}:${data.quorvane_proxy_host.app.forward_port}"
}
