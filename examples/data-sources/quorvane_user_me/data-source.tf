# The user that the provider authenticated as.
data "quorvane_user_me" "me" {}

output "me" {
  value = data.quorvane_user_me.me.email
}
