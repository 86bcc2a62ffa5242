// Placeholder until the session sources land.
