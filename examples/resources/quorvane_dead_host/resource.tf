# Answers every request for these domains with the status 404.
resource "quorvane_dead_host" "retired" {
  domain_names = ["retired.example.com"]
}
