# A stream is imported by its numeric id.
terraform import quorvane_stream.postgres 42
