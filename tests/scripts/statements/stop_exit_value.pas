// exit with a value needs a function result.
exit(5);
