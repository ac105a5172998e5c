data "quorvane_stream" "postgres" {
  id = 42
}

output "postgres_target" {
  value = "${data.quorvane_stream.postgres.forwarding_host}:${data.quorvane_stream.postgres.forwarding_port}"
}
