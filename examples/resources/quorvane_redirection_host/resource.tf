resource "quorvane_redirection_host" "old_site" {
  domain_names        = ["old.example.com", "www.old.example.com"]
  forward_domain_name = "new.example.com"
  forward_http_code   = 301
  forward_scheme      = "https"
  preserve_path       = true
}
