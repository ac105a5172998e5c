# Forwards TCP traffic on port 5432 of the server to a database host.
resource "quorvane_stream" "postgres" {
  incoming_port   = 5432
  forwarding_host = "10.0.0.20"
  forwarding_port = 5432
  tcp_forwarding  = true
  udp_forwarding  = false
}
