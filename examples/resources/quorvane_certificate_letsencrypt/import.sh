# A Let's Encrypt certificate is imported by its numeric id; the id of a
# custom certificate is refused. Where the server shows the DNS challenge on,
# the configured dns_provider_credentials and propagation_seconds that it does
# not show are adopted without a new certificate; any other configured value
# that it does not show replaces the certificate.
terraform import quorvane_certificate_letsencrypt.www 12
