data "quorvane_certificate" "app" {
  id = 7
}

output "app_certificate_expires_on" {
  value = data.quorvane_certificate.app.expires_on
}
