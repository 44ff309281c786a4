-- Before login the base server answers only its named queries, as the
-- anonymous login; these are all the tables and columns they read. Area
-- codes are a base table of their own (the sign-up form reads them before
-- any login); the sign-up work fills it.
create table if not exists ddd (
    ddno varchar(4) not null primary key,
    ddname varchar(40)
);
revoke all on ddd from public;
grant select on ddd to pomini_anon, pomini_members;
