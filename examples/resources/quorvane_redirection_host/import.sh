# A redirection host is imported by its numeric id.
terraform import quorvane_redirection_host.old_site 42
