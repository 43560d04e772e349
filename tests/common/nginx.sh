# Shared by the shell tests that serve a publication: an nginx configuration of the test's own.
# write_nginx_conf PREFIX ADDRESS=ROOT...
#   Writes PREFIX/nginx.conf: one server for each loopback ADDRESS (127.0.0.1:PORT) with the
#   folder ROOT, its pid file and logs (PREFIX/logs/access.log) under PREFIX. The caller
#   starts it with `/usr/sbin/nginx -p PREFIX -c PREFIX/nginx.conf`.
write_nginx_conf() {
  local prefix=$1 server
  shift
  mkdir -p "$prefix/logs"
  {
    echo "worker_processes 1;"
    echo "pid $prefix/nginx.pid;"
    echo "error_log $prefix/logs/error.log;"
    echo "user root;"
    echo "events { worker_connections 32; }"
    echo "http {"
    echo "  access_log $prefix/logs/access.log;"
    echo "  types { text/plain inf minisig; }"
    echo "  default_type application/octet-stream;"
    for server in "$@"; do
      echo "  server { listen ${server%%=*}; root ${server#*=}; }"
    done
    echo "}"
  } >"$prefix/nginx.conf"
}
