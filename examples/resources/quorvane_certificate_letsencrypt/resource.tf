# By the HTTP challenge: the domain names must reach the server.
resource "quorvane_certificate_letsencrypt" "www" {
  domain_names      = ["www.example.com"]
  letsencrypt_email = "ops@example.com"
  letsencrypt_agree = true
}

# By the DNS challenge, for a wildcard name. The DNS settings are sent only
# with the challenge; with it on, a change of any of them (or of another
# value) replaces the certificate.
variable "dns_credentials" {
  type      = string
  sensitive = true
}

resource "quorvane_certificate_letsencrypt" "wildcard" {
  domain_names             = ["*.example.com"]
  letsencrypt_email        = "ops@example.com"
  letsencrypt_agree        = true
  dns_challenge            = true
  dns_provider             = "cloudflare"
  dns_provider_credentials = var.dns_credentials
  propagation_seconds      = 120
}
