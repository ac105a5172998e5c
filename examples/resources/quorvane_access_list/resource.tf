variable "staff_password" {
  type      = string
  sensitive = true
}

resource "quorvane_access_list" "staff" {
  name        = "staff"
  satisfy_any = true

  authorizations = [
    {
      username = "alice"
      password = var.staff_password
    },
  ]

  access = [
    {
      address   = "10.0.0.0/8"
      directive = "allow"
    },
    {
      address   = "all"
      directive = "deny"
    },
  ]
}

resource "quorvane_proxy_host" "intranet" {
  domain_names   = ["intranet.example.com"]
  forward_scheme = "http"
  forward_host   = "10.0.0.20"
  forward_port   = 8080
  access_list_id = quorvane_access_list.staff.id
}
