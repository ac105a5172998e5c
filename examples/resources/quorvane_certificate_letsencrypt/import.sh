# A Let's Encrypt certificate is imported by its numeric id; the id of a
# custom certificate is refused.
terraform import quorvane_certificate_letsencrypt.www 12
