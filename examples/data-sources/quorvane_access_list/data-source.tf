data "quorvane_access_list" "staff" {
  id = 3
}

# Each entry shows the server's password hint, never the password.
output "staff_users" {
  value = [for a in data.quorvane_access_list.staff.authorizations : a.username]
}
