# The example that scripts/run-example.sh applies. The provider reads its
# settings from QUORVANE_URL, QUORVANE_USERNAME and QUORVANE_PASSWORD.
terraform {
  required_providers {
    quorvane = {
      source = "terraform.local/quorvane/quorvane"
    }
  }
}

provider "quorvane" {}

data "quorvane_version" "current" {}

resource "quorvane_proxy_host" "app" {
  domain_names   = ["app.example.com"]
  forward_scheme = "http"
  forward_host   = "127.0.0.1"
  forward_port   = 8080

  locations = [
    {
      path           = "/api"
      forward_scheme = "http"
      forward_host   = "127.0.0.1"
      forward_port   = 9000
    },
  ]
}

data "quorvane_proxy_hosts" "all" {
  depends_on = [quorvane_proxy_host.app]
}

output "quorvane_version" {
  value = data.quorvane_version.current.version
}

output "proxy_host_id" {
  value = quorvane_proxy_host.app.id
}

output "proxied_domains" {
  value = flatten([for h in data.quorvane_proxy_hosts.all.proxy_hosts : h.domain_names])
}
