data "quorvane_access_lists" "all" {}

# The lists' entries hold sensitive password hints, so Terraform marks the
# whole set sensitive: the names, which are not secret, are taken out with
# nonsensitive().
output "access_list_names" {
  value = nonsensitive([for l in data.quorvane_access_lists.all.access_lists : l.name])
}
