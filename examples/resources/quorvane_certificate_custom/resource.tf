# The certificate and its key come from files kept outside the configuration;
# both texts are sensitive. A change of either (or of the name) replaces the
# certificate.
resource "quorvane_certificate_custom" "app" {
  name            = "app.example.com"
  certificate     = file("${path.module}/app.example.com.crt")
  certificate_key = file("${path.module}/app.example.com.key")
}

resource "quorvane_proxy_host" "app" {
  domain_names   = ["app.example.com"]
  forward_scheme = "http"
  forward_host   = "10.0.0.12"
  forward_port   = 8080
  certificate_id = quorvane_certificate_custom.app.id
  ssl_forced     = true
}
