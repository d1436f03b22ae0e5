# Outside libraries the platform layer calls.
