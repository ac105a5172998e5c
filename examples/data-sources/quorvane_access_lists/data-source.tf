data "quorvane_access_lists" "all" {}

output "access_list_names" {
  value = [for l in data.quorvane_access_lists.all.access_lists : l.name]
}
