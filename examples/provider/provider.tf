terraform {
  required_providers {
    quorvane = {
      source = "terraform.local/quorvane/quorvane"
    }
  }
}

# Every setting may come from the environment instead:
# QUORVANE_URL, QUORVANE_USERNAME, QUORVANE_PASSWORD.
provider "quorvane" {
  url      = "http://localhost:81"
  username = "admin@example.com"
  password = var.quorvane_password
}

variable "quorvane_password" {
  type      = string
  sensitive = true
}
