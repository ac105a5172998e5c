data "quorvane_certificates" "all" {}

# Certificates of both kinds; `meta` is sensitive.
output "expiring" {
  value = {
    for c in data.quorvane_certificates.all.certificates : c.nice_name => c.expires_on
  }
}
