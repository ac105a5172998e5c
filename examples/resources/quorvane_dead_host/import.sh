# A 404 host is imported by its numeric id.
terraform import quorvane_dead_host.retired 42
