resource "quorvane_proxy_host" "app" {
  domain_names   = ["app.example.com", "www.app.example.com"]
  forward_scheme = "http"
  forward_host   = "10.0.0.12"
  forward_port   = 8080

  block_exploits          = true
  allow_websocket_upgrade = true

  locations = [
    {
      path           = "/api"
      forward_scheme = "http"
      forward_host   = "10.0.0.13"
      forward_port   = 9000
    },
  ]
}
