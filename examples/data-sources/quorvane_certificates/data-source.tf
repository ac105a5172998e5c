data "quorvane_certificates" "all" {}

# Certificates of both kinds. `meta` is sensitive, so Terraform marks the
# whole set sensitive: the names and dates, which are not secret, are taken
# out with nonsensitive().
output "expiring" {
  value = nonsensitive({
    for c in data.quorvane_certificates.all.certificates : c.nice_name => c.expires_on
  })
}
