# A custom certificate is imported by its numeric id; the id of a Let's
# Encrypt certificate is refused. Where the server shows the certificate but
# not its key, the configured key is adopted without a new certificate once
# the server has validated the pair; a certificate whose text the server does
# not hold (an upload that failed) is replaced by the next apply.
terraform import quorvane_certificate_custom.app 7
