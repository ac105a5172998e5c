# A custom certificate is imported by its numeric id; the id of a Let's
# Encrypt certificate is refused.
terraform import quorvane_certificate_custom.app 7
