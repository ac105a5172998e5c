data "quorvane_access_list" "staff" {
  id = 3
}

# Each entry shows the server's password hint, never the password. The hint
# is sensitive, and so Terraform marks the whole set of entries sensitive:
# the user names, which are not secret, are taken out with nonsensitive().
output "staff_users" {
  value = nonsensitive([for a in data.quorvane_access_list.staff.authorizations : a.username])
}
