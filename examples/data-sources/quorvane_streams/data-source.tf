data "quorvane_streams" "all" {}

output "incoming_ports" {
  value = [for s in data.quorvane_streams.all.streams : s.incoming_port]
}
