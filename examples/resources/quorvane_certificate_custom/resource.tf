# The certificate and its key in PEM form, for example from
# file("app.example.com.crt") or a secret store; both texts are sensitive. A
# change of either (or of the name) replaces the certificate.
variable "app_certificate" {
  type = string
}

variable "app_certificate_key" {
  type      = string
  sensitive = true
}

resource "quorvane_certificate_custom" "app" {
  name            = "app.example.com"
  certificate     = var.app_certificate
  certificate_key = var.app_certificate_key
}

resource "quorvane_proxy_host" "app" {
  domain_names   = ["app.example.com"]
  forward_scheme = "http"
  forward_host   = "10.0.0.12"
  forward_port   = 8080
  certificate_id = quorvane_certificate_custom.app.id
  ssl_forced     = true
}
