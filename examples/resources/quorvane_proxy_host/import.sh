# A proxy host is imported by its numeric id.
terraform import quorvane_proxy_host.app 42
