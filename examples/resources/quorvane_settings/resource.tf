# The server's default site: what nginx shows for a host it does not know.
# There is one per server; removing the resource leaves it as it is.
resource "quorvane_settings" "this" {
  default_site = {
    page = "html"
    html = "<h1>Nothing here</h1>"
  }
}
