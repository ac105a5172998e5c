data "quorvane_users" "all" {}

output "admins" {
  value = [for u in data.quorvane_users.all.users : u.email if contains(u.roles, "admin")]
}
